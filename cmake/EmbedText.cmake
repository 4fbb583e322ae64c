# Compiles text files into a target: av_embed_text(target header NAME file
# [NAME file ...]) writes <build>/embedded/<header> with one
# `inline constexpr char NAME[]` per file and puts it on the target's
# include path. Editing a file re-runs the configure step.
function(av_embed_text target header)
  set(content "#pragma once\n// Generated from the files named below; edit those instead.\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name file)
    file(READ ${file} text)
    string(FIND "${text}" ")AVEMBED\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the raw-string delimiter )AVEMBED\"")
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
    string(APPEND content "\n// ${rel}\ninline constexpr char ${name}[] = R\"AVEMBED(${text})AVEMBED\";\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  file(WRITE ${dir}/${header}.tmp "${content}")
  # copied only when changed, so a configure run does not force a rebuild
  configure_file(${dir}/${header}.tmp ${dir}/${header} COPYONLY)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
