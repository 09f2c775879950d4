# Managed assemblies compiled with mcs.
#   velmor_add_managed(TARGET t NAME Foo OUTPUT_DIR dir SOURCES a.cs [REFERENCES target-or-path ...]
#                      [FLAGS mcs-flags ...] [EXE])
# makes the target `t` building dir/Foo.dll (with its dir/Foo.dll.mdb symbols and its XML
# documentation dir/Foo.xml, from which the managed API reference is made) and sets the target
# properties MANAGED_FILE (the assembly path) and MANAGED_SYMBOLS (the symbol file path).
function(velmor_add_managed)
  cmake_parse_arguments(M "EXE" "TARGET;NAME;OUTPUT_DIR" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  if(M_EXE)
    set(kind exe)
    set(file ${M_OUTPUT_DIR}/${M_NAME}.exe)
  else()
    set(kind library)
    set(file ${M_OUTPUT_DIR}/${M_NAME}.dll)
  endif()
  set(sources)
  foreach(source ${M_SOURCES})
    get_filename_component(absolute ${source} ABSOLUTE)
    list(APPEND sources ${absolute})
  endforeach()
  set(refs)
  set(refDepends)
  foreach(ref ${M_REFERENCES})
    if(TARGET ${ref})
      get_target_property(refFile ${ref} MANAGED_FILE)
      list(APPEND refs -r:${refFile})
      list(APPEND refDepends ${ref} ${refFile})
    else()
      list(APPEND refs -r:${ref})
    endif()
  endforeach()
  # The documentation's own warnings (a member without a comment, a stale cref) stay warnings.
  set(doc)
  if(NOT M_EXE)
    set(doc -doc:${M_OUTPUT_DIR}/${M_NAME}.xml -nowarn:1570,1571,1572,1573,1574,1580,1581,1584,1587,1589,1590,1591,1592,1658,1711,1712,1723)
  endif()
  add_custom_command(
    OUTPUT ${file} ${file}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${M_OUTPUT_DIR}
    COMMAND ${MCS} -nologo -debug -warnaserror -target:${kind} -out:${file} ${doc} ${M_FLAGS} ${refs} ${sources}
    DEPENDS ${sources} ${refDepends}
    COMMENT "mcs ${M_NAME}"
    VERBATIM)
  add_custom_target(${M_TARGET} ALL DEPENDS ${file})
  set_target_properties(${M_TARGET} PROPERTIES MANAGED_FILE ${file} MANAGED_SYMBOLS ${file}.mdb)
endfunction()
