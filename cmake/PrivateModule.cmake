# A private module of the programs: loaded with dlopen, named as its file (no "lib"), and
# exporting its one table and nothing else. A version script hides every other symbol, the C++
# runtime's template instances included, which visibility alone leaves exported.
function(kelvara_private_module target symbol)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${symbol}; local: *; };\n")
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  if(NOT KELVARA_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  # For the test that reads each module's exports.
  set_property(GLOBAL APPEND PROPERTY KELVARA_PRIVATE_MODULES "${target}:${symbol}")
endfunction()
