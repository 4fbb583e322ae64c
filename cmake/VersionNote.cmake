# Writes the version strings of a program into an ELF note section
# (.note.arcavo.version), read back at run time by GetFileVersion.
set(AV_COMPANY "Arcavo Software")
set(AV_COPYRIGHT "Copyright (c) 2006-2026 Arcavo Software")
set(AV_VERSION "${PROJECT_VERSION}")

function(av_version_note target internal_name description)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.c)
  set(entries
    "CompanyName=${AV_COMPANY}"
    "FileDescription=${description}"
    "FileVersion=${AV_VERSION}"
    "InternalName=${internal_name}"
    "LegalCopyright=${AV_COPYRIGHT}"
    "Comments="
    "ProductName=Arcavo"
    "ProductVersion=${AV_VERSION}"
    "OriginalFileName=${target}")
  set(strings "")
  foreach(e IN LISTS entries)
    string(REPLACE "\"" "\\\\\"" e "${e}")
    string(APPEND strings "  \".asciz \\\"${e}\\\"\\n\"\n")
  endforeach()
  file(WRITE ${out}.in
"/* Generated: version strings of ${target}. */
__asm__(
  \".pushsection .note.arcavo.version,\\\"a\\\",@note\\n\"
  \".balign 4\\n\"
  \".long 7\\n\"
  \".long 2f - 1f\\n\"
  \".long 1\\n\"
  \".asciz \\\"Arcavo\\\"\\n\"
  \".balign 4\\n\"
  \"1:\\n\"
${strings}  \"2:\\n\"
  \".balign 4\\n\"
  \".popsection\\n\");
")
  configure_file(${out}.in ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
