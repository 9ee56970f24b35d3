# Runs the app headless with a script and checks its exit code, what it logged and the files it
# wrote. Variables: APP, SCRIPT, OUT (a scratch folder), EXPECT_RC, EXPECT_LOG (a regular
# expression or empty), EXPECT_PNG and EXPECT_JSON (files under OUT/shots, may be empty).
file(REMOVE_RECURSE "${OUT}")
execute_process(
  COMMAND "${APP}" --headless --script "${SCRIPT}" --screenshots "${OUT}/shots"
          --save-dir "${OUT}/save"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT "${rc}" STREQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}\n${out}\n${err}")
endif()
if(EXPECT_LOG AND NOT "${out}${err}" MATCHES "${EXPECT_LOG}")
  message(FATAL_ERROR "the log has no line matching '${EXPECT_LOG}'\n${out}\n${err}")
endif()
if(EXPECT_PNG)
  set(png "${OUT}/shots/${EXPECT_PNG}")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "no screenshot ${png}\n${err}")
  endif()
  # Signature, IHDR length and type, then width 960 and height 640.
  file(READ "${png}" head LIMIT 24 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452000003c000000280")
    message(FATAL_ERROR "${png} is not a 960 x 640 PNG: ${head}")
  endif()
endif()
if(EXPECT_JSON)
  set(json "${OUT}/shots/${EXPECT_JSON}")
  if(NOT EXISTS "${json}")
    message(FATAL_ERROR "no dump ${json}\n${err}")
  endif()
  file(READ "${json}" text)
  string(JSON kind ERROR_VARIABLE bad GET "${text}" kind)
  if(bad OR NOT kind STREQUAL "Scene")
    message(FATAL_ERROR "${json} is not a scene's node tree: ${bad}")
  endif()
endif()
