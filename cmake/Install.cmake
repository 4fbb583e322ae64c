# The installed layout: programs in bin/, everything else below share/. The
# programs look for their catalogues and help pages in ../share first, so an
# installed tree works under any prefix, also when unpacked elsewhere.
set(AV_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(AV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(AV_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
find_program(GZIP gzip REQUIRED)

# Compressed as Debian wants them: best compression, no name or time stamp.
function(av_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

install(FILES ${AV_HELP_PAGES} DESTINATION share/arcavo/help)

# avrestore-cli's options come from the table its --help prints.
add_custom_command(OUTPUT ${AV_GENERATED_DIR}/avrestore-cli.1 ${AV_GENERATED_DIR}/avrestore-cli.bash
  COMMAND cli-docs man ${PROJECT_SOURCE_DIR}/docs/man/avrestore-cli.1.in ${AV_GENERATED_DIR}/avrestore-cli.1
  COMMAND cli-docs bash ${AV_GENERATED_DIR}/avrestore-cli.bash
  DEPENDS cli-docs ${PROJECT_SOURCE_DIR}/docs/man/avrestore-cli.1.in VERBATIM)
set(AV_MAN_PAGES "")
if(AV_BUILD_GUI)
  list(APPEND AV_MAN_PAGES AvRestore AvStarter AvPlaner)
endif()
av_gzip_file(${AV_GENERATED_DIR}/avrestore-cli.1 ${AV_GENERATED_DIR}/avrestore-cli.1.gz)
set(AV_COMPRESSED ${AV_GENERATED_DIR}/avrestore-cli.1.gz ${AV_GENERATED_DIR}/avrestore-cli.bash)
install(FILES ${AV_GENERATED_DIR}/avrestore-cli.1.gz DESTINATION share/man/man1)
foreach(page IN LISTS AV_MAN_PAGES)
  av_gzip_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${AV_GENERATED_DIR}/${page}.1.gz)
  list(APPEND AV_COMPRESSED ${AV_GENERATED_DIR}/${page}.1.gz)
  install(FILES ${AV_GENERATED_DIR}/${page}.1.gz DESTINATION share/man/man1)
endforeach()

configure_file(${AV_PACKAGING_DIR}/debian/changelog.in ${AV_GENERATED_DIR}/changelog @ONLY)
av_gzip_file(${AV_GENERATED_DIR}/changelog ${AV_GENERATED_DIR}/changelog.gz)
list(APPEND AV_COMPRESSED ${AV_GENERATED_DIR}/changelog.gz)
add_custom_target(install_files ALL DEPENDS ${AV_COMPRESSED})
install(FILES ${AV_GENERATED_DIR}/changelog.gz ${AV_PACKAGING_DIR}/debian/copyright
  DESTINATION share/doc/arcavo-tools)

install(FILES ${AV_GENERATED_DIR}/avrestore-cli.bash
  DESTINATION share/bash-completion/completions RENAME avrestore-cli)

if(AV_BUILD_GUI)
  # The menu entry of AvRestore is the one "Set file associations" writes
  # for a single user, with the program found on the PATH.
  set(TRYEXEC AvRestore)
  set(EXEC AvRestore)
  configure_file(${AV_PACKAGING_DIR}/arcavo-avrestore.desktop.in ${AV_GENERATED_DIR}/arcavo-avrestore.desktop @ONLY)
  install(FILES ${AV_GENERATED_DIR}/arcavo-avrestore.desktop
    ${AV_PACKAGING_DIR}/arcavo-avstarter.desktop ${AV_PACKAGING_DIR}/arcavo-avplaner.desktop
    DESTINATION share/applications)
  install(FILES ${AV_PACKAGING_DIR}/arcavo-avrestore.xml DESTINATION share/mime/packages)
  foreach(prog avrestore avstarter avplaner)
    install(FILES ${AV_PACKAGING_DIR}/arcavo-${prog}.svg DESTINATION share/icons/hicolor/scalable/apps)
    install(FILES ${AV_PACKAGING_DIR}/arcavo-${prog}-48.png
      DESTINATION share/icons/hicolor/48x48/apps RENAME arcavo-${prog}.png)
    configure_file(${AV_PACKAGING_DIR}/arcavo-${prog}.metainfo.xml.in
      ${AV_GENERATED_DIR}/invalid.arcavo.${prog}.metainfo.xml @ONLY)
    install(FILES ${AV_GENERATED_DIR}/invalid.arcavo.${prog}.metainfo.xml DESTINATION share/metainfo)
  endforeach()
endif()
