# Run by CPack on the staged files before packing: drops the sections a
# stripped binary still carries and nothing reads (the compilers' .comment,
# the plain .note), as Debian's own dh_strip does.
file(GLOB_RECURSE eseguibili "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(eseguibile IN LISTS eseguibili)
  execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${eseguibile}"
                  RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "objcopy ${eseguibile}: ${esito}")
  endif()
endforeach()
