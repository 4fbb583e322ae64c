# Compiles locale/<lang>/LC_MESSAGES/<domain>.po into <bin>/locale/... .mo,
# installed to share/locale/...
find_program(MSGFMT msgfmt REQUIRED)
function(av_compile_translations)
  file(GLOB_RECURSE pos CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/locale/*.po)
  set(mos "")
  foreach(po IN LISTS pos)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/locale ${po})
    string(REGEX REPLACE "\\.po$" ".mo" rel "${rel}")
    set(mo ${AV_LOCALE_DIR}/${rel})
    get_filename_component(dir ${mo} DIRECTORY)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${MSGFMT} --check-format -o ${mo} ${po}
      DEPENDS ${po} VERBATIM)
    list(APPEND mos ${mo})
    get_filename_component(reldir ${rel} DIRECTORY)
    install(FILES ${mo} DESTINATION share/locale/${reldir})
  endforeach()
  add_custom_target(translations ALL DEPENDS ${mos})
endfunction()
