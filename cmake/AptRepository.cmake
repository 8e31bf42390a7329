# Run by cpack after it packs: makes the folder of the packages a flat APT repository (Packages,
# Packages.gz, Release), so that with the folder as a source apt resolves python3-kelvara's
# libkelvara1 by name. Only the packages of this run are listed: apt-ftparchive walks a folder
# whole, and the build folder holds cpack's staging copies and earlier versions' packages.
find_program(apt_ftparchive apt-ftparchive)
if(NOT apt_ftparchive)
  message(FATAL_ERROR "apt-ftparchive is missing (Debian package apt-utils): no APT repository written")
endif()
# The packages are still in cpack's staging folder here; cpack copies them beside the indexes next.
set(repository "${CPACK_PACKAGE_DIRECTORY}")
set(listed "${repository}/.apt-repository")
file(REMOVE_RECURSE "${listed}")
file(MAKE_DIRECTORY "${listed}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  file(CREATE_LINK "${package}" "${listed}/${name}" SYMBOLIC)
endforeach()
execute_process(COMMAND ${apt_ftparchive} packages . WORKING_DIRECTORY "${listed}"
  OUTPUT_FILE "${repository}/Packages" RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND gzip -9nkf Packages WORKING_DIRECTORY "${repository}" RESULT_VARIABLE failed)
endif()
if(NOT failed)
  # Release lists the indexes, so it is made in the folder that holds only them.
  file(REMOVE_RECURSE "${listed}")
  file(MAKE_DIRECTORY "${listed}")
  file(COPY "${repository}/Packages" "${repository}/Packages.gz" DESTINATION "${listed}")
  execute_process(COMMAND ${apt_ftparchive} release . WORKING_DIRECTORY "${listed}"
    OUTPUT_FILE "${repository}/Release" RESULT_VARIABLE failed)
endif()
file(REMOVE_RECURSE "${listed}")
if(failed)
  message(FATAL_ERROR "apt-ftparchive failed in ${repository}")
endif()
