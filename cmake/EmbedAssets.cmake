# tarnwick_embed_assets(<out.cpp> HEADER <h> FUNCTION <ns::Name> BASE <dir> PATHS <p>...)
# Generates a unit whose FUNCTION registers each BASE/PATH under "./PATH" in the asset
# store, regenerated only when one of the files changes.
function(tarnwick_embed_assets out)
  cmake_parse_arguments(ARG "" "HEADER;FUNCTION;BASE" "PATHS;DEPENDS" ${ARGN})
  set(inputs)
  foreach(path IN LISTS ARG_PATHS)
    list(APPEND inputs ${ARG_BASE}/${path})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND embed_assets ${out} ${ARG_HEADER} ${ARG_FUNCTION} ${ARG_BASE} ${ARG_PATHS}
    DEPENDS embed_assets ${inputs} ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_PATHS}"
    VERBATIM)
endfunction()
