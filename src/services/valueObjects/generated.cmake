# The generated record bases, metadata classes and record classes, and the operation table of
# _Super_Sk, written by tools/skgen from the service contract into the build tree.
# Included by src/CMakeLists.txt after skarnel_core is defined.

if(NOT TARGET skgen)
  message(FATAL_ERROR "skarnel_core needs tools/skgen to generate its record classes; do not skip it")
endif()

# Types whose record class is written by hand in this folder; skgen writes only their bases.
set(SKGEN_HANDWRITTEN Tree Treenode Bullet Elementstyle)

# The record types are the contract's complex types with a sequence of fields. The output list must
# be known when configuring; skgen checks it against its own reading of the contract.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SKARNEL_CONTRACT})
file(READ ${SKARNEL_CONTRACT} _skgen_contract)
string(REGEX MATCHALL "complexType name=\"[A-Za-z0-9_]+\">[ \t\r\n]*<[A-Za-z0-9_]*:?sequence"
       _skgen_matches "${_skgen_contract}")
set(SKGEN_TYPES)
foreach(_m ${_skgen_matches})
  string(REGEX REPLACE "complexType name=\"([A-Za-z0-9_]+)\".*" "\\1" _t "${_m}")
  list(APPEND SKGEN_TYPES ${_t})
endforeach()

set(_skgen_out ${CMAKE_CURRENT_BINARY_DIR})
set(_skgen_files
  ${_skgen_out}/services/valueObjects/RecordTypeTable.cpp
  ${_skgen_out}/services/http/_Super_Sk.h
  ${_skgen_out}/services/http/_Super_Sk.cpp)
foreach(_t ${SKGEN_TYPES})
  list(APPEND _skgen_files
    ${_skgen_out}/services/valueObjects/_Super_${_t}.h
    ${_skgen_out}/services/valueObjects/_Super_${_t}.cpp
    ${_skgen_out}/services/valueObjects/_${_t}EntityMetadata.h)
  if(NOT _t IN_LIST SKGEN_HANDWRITTEN)
    list(APPEND _skgen_files ${_skgen_out}/services/valueObjects/${_t}.h)
  endif()
endforeach()

string(REPLACE ";" "," _skgen_types_arg "${SKGEN_TYPES}")
string(REPLACE ";" "," _skgen_handwritten_arg "${SKGEN_HANDWRITTEN}")
add_custom_command(
  OUTPUT ${_skgen_files} ${_skgen_out}/skgen.stamp
  COMMAND skgen --wsdl ${SKARNEL_CONTRACT} --output ${_skgen_out}
          --handwritten ${_skgen_handwritten_arg} --types ${_skgen_types_arg}
          --stamp ${_skgen_out}/skgen.stamp
  DEPENDS skgen ${SKARNEL_CONTRACT}
  COMMENT "Generating record classes and _Super_Sk from sk.wsdl"
  VERBATIM)
target_sources(skarnel_core PRIVATE ${_skgen_files})
