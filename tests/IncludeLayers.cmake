# The layers' include rule: the modules (src/*.h, src/*.cpp) include no screen (src/Ui/), they
# reach the screens through src/Hud.h; the platform (platform/) includes nothing of the game
# (src/) or the app (app/): every quoted include of a platform file resolves under platform/.
# Variable: ROOT, the source tree to check. Fails with one line per include that breaks the rule.
if(NOT ROOT)
  message(FATAL_ERROR "IncludeLayers.cmake: ROOT is not set")
endif()

set(broken "")

# Quoted includes of `file`, one list entry each.
function(quoted_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")
    list(APPEND found "${name}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Modules: nothing from src/Ui/, whether named "Ui/X.h" or found there through the include path.
file(GLOB modules "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
foreach(file IN LISTS modules)
  quoted_includes("${file}" names)
  foreach(name IN LISTS names)
    if(name MATCHES "^Ui/" OR (EXISTS "${ROOT}/src/Ui/${name}" AND NOT EXISTS "${ROOT}/src/${name}"))
      file(RELATIVE_PATH rel "${ROOT}" "${file}")
      list(APPEND broken "${rel}: includes the screen header \"${name}\" (use Hud.h)")
    endif()
  endforeach()
endforeach()

# Platform: every quoted include is a platform file.
file(GLOB_RECURSE platform "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp")
foreach(file IN LISTS platform)
  get_filename_component(dir "${file}" DIRECTORY)
  quoted_includes("${file}" names)
  foreach(name IN LISTS names)
    if(NOT EXISTS "${ROOT}/platform/${name}" AND NOT EXISTS "${dir}/${name}")
      file(RELATIVE_PATH rel "${ROOT}" "${file}")
      list(APPEND broken "${rel}: includes \"${name}\", which is not a platform header")
    endif()
  endforeach()
endforeach()

if(broken)
  foreach(line IN LISTS broken)
    message(NOTICE "${line}")
  endforeach()
  list(LENGTH broken n)
  message(FATAL_ERROR "the layer rule is broken by ${n} include(s)")
endif()
list(LENGTH modules m)
list(LENGTH platform p)
message(STATUS "include layers: ${m} module files and ${p} platform files keep to their layers")
