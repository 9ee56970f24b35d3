# Looks for the cheat panel and the battle's debug keys in the app binary: their functions in its
# symbols and their texts in its bytes. EXPECT is "absent" for builds without cheats (release) and
# "present" for builds with them (Debug), where the same search must find every one of them.
# Variables: APP (the binary), EXPECT.
set(functions CheatOpen CheatClose CheatExe CheatWin CheatIsOpend Cheat_AddWinButton
              Cheat_DamageLines GameScene_OnDebugKey)
set(texts "我要作弊" "确认作弊" "点我输入作弊码" "通关点我" "Cheat AddMoney")

execute_process(COMMAND nm -C "${APP}" OUTPUT_VARIABLE symbols ERROR_VARIABLE nm_err
                RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${APP}: ${nm_err}")
endif()

set(found "")
set(missing "")
foreach(fn IN LISTS functions)
  if(symbols MATCHES "[ :]${fn}[([]")
    list(APPEND found "function ${fn}")
  else()
    list(APPEND missing "function ${fn}")
  endif()
endforeach()
foreach(text IN LISTS texts)
  execute_process(COMMAND grep -q -a -F -e "${text}" "${APP}" RESULT_VARIABLE grep_rc)
  if(grep_rc EQUAL 0)
    list(APPEND found "text '${text}'")
  elseif(grep_rc EQUAL 1)
    list(APPEND missing "text '${text}'")
  else()
    message(FATAL_ERROR "grep cannot read ${APP}")
  endif()
endforeach()

if(EXPECT STREQUAL "absent" AND found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "${APP} holds cheat code:\n  ${found}")
elseif(EXPECT STREQUAL "present" AND missing)
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "${APP} is a build with cheats but the search misses:\n  ${missing}")
endif()
message(STATUS "cheat code ${EXPECT} in ${APP}")
