# The Debian package arcavo-tools, built with CPack from the install rules
# (scripts/package.sh). Runtime dependencies come from dpkg-shlibdeps; the
# MIME, desktop and icon databases are refreshed by the file triggers of
# shared-mime-info, desktop-file-utils and the icon cache, which watch the
# folders the files land in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arcavo-tools)
set(CPACK_PACKAGE_VERSION ${AV_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Arcavo Software")
set(CPACK_PACKAGE_CONTACT "Arcavo tools team <tools@arcavo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Help pages open in the browser through xdg-open; file associations need
# the MIME database tools.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "restore and scheduling tools for Arcavo backups
AvRestore restores what the Arcavo backup program wrote: plain copies,
gzip files, encrypted .gze and .enc files and zip archives (AES
encryption, split archives), whole directories, selected files or the
state of a given day across dated backups. avrestore-cli does the same
from a terminal or a script.
.
AvStarter starts groups of backup tasks; AvPlaner runs alternating full,
differential and incremental schedules. Both are in development.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
