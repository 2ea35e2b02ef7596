# The generator runs on the build host. A cross build cannot run its own, so it is given a
# natively built one through TARNWICK_HOST_EMBED_ASSETS.
set(TARNWICK_HOST_EMBED_ASSETS "" CACHE FILEPATH
    "embed_assets built for the build host; required when cross-compiling")
if(CMAKE_CROSSCOMPILING AND NOT TARNWICK_HOST_EMBED_ASSETS)
  message(FATAL_ERROR "Cross-compiling: build tools/embed_assets natively and pass its path "
                      "as -DTARNWICK_HOST_EMBED_ASSETS=<path>")
endif()
if(TARNWICK_HOST_EMBED_ASSETS AND NOT EXISTS "${TARNWICK_HOST_EMBED_ASSETS}")
  message(FATAL_ERROR "TARNWICK_HOST_EMBED_ASSETS: no file ${TARNWICK_HOST_EMBED_ASSETS}")
endif()

# tarnwick_embed_assets(<out.cpp> HEADER <h> FUNCTION <ns::Name> BASE <dir> PATHS <p>...)
# Generates a unit whose FUNCTION registers each BASE/PATH under "./PATH" in the asset
# store, regenerated only when one of the files changes.
function(tarnwick_embed_assets out)
  cmake_parse_arguments(ARG "" "HEADER;FUNCTION;BASE" "PATHS;DEPENDS" ${ARGN})
  set(inputs)
  foreach(path IN LISTS ARG_PATHS)
    list(APPEND inputs ${ARG_BASE}/${path})
  endforeach()
  if(TARNWICK_HOST_EMBED_ASSETS)
    set(generator ${TARNWICK_HOST_EMBED_ASSETS})
  else()
    set(generator embed_assets)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${generator} ${out} ${ARG_HEADER} ${ARG_FUNCTION} ${ARG_BASE} ${ARG_PATHS}
    DEPENDS ${generator} ${inputs} ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_PATHS}"
    VERBATIM)
endfunction()
