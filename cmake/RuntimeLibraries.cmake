# The libraries the application opens by name on first use instead of
# linking them (app/platform/runtime_library.h): each one's soname, for the
# program to open, as a definition VANTREL_<PREFIX>_SONAME, and the Debian
# package that holds it, gathered in VANTREL_RUNTIME_PACKAGES for the
# package's dependencies. PREFIX is that of its pkg_check_modules() call,
# NAME the library's name in it (libzip: LIBZIP, zip).
function(vantrel_runtime_library prefix name)
  set(found "${pkgcfg_lib_${prefix}_${name}}")
  if(NOT found)
    message(FATAL_ERROR "the ${name} library of ${prefix} was not found")
  endif()
  file(REAL_PATH "${found}" file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" matched "${dump}")
  if(failed OR NOT matched)
    message(FATAL_ERROR "no soname could be read from ${file}")
  endif()
  set(VANTREL_RUNTIME_DEFINITIONS ${VANTREL_RUNTIME_DEFINITIONS}
      "VANTREL_${prefix}_SONAME=\"${CMAKE_MATCH_1}\"" PARENT_SCOPE)
  find_program(VANTREL_DPKG_QUERY dpkg-query)
  if(VANTREL_DPKG_QUERY)
    execute_process(COMMAND ${VANTREL_DPKG_QUERY} -S "${file}" OUTPUT_VARIABLE owner ERROR_QUIET)
    string(REGEX MATCH "^[^:, \n]+" package "${owner}")
    if(package)
      set(VANTREL_RUNTIME_PACKAGES ${VANTREL_RUNTIME_PACKAGES} ${package} PARENT_SCOPE)
    endif()
  endif()
endfunction()
