# Checks the built filter library: it exports exactly its three entry points
# and needs nothing of the engine library. Run by CTest with -DLIBRARY=<path>.
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "no filter library at '${LIBRARY}'")
endif()

execute_process(COMMAND readelf --wide --dyn-syms "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf --dyn-syms failed on ${LIBRARY}")
endif()
execute_process(COMMAND readelf --wide --dynamic "${LIBRARY}"
                OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf --dynamic failed on ${LIBRARY}")
endif()

# Defined global symbols: a section index other than UND.
set(exported "")
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +(FUNC|OBJECT|TLS|IFUNC) +(GLOBAL|WEAK) +DEFAULT +([0-9A-Z]+) +([^ @]+)")
    if(NOT CMAKE_MATCH_3 STREQUAL "UND")
      list(APPEND exported "${CMAKE_MATCH_4}")
    endif()
  endif()
  if(line MATCHES "(trv|Textrova|textrova)")
    message(FATAL_ERROR "the filter library refers to an engine symbol: ${line}")
  endif()
endforeach()
list(SORT exported)
set(expected GetFilterVersion HttpFilterProc NubixSupportProc)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols are '${exported}', expected '${expected}'")
endif()

if(dynamic MATCHES "trvdll|trvengine")
  message(FATAL_ERROR "the filter library needs the engine library:\n${dynamic}")
endif()
message(STATUS "exports: ${exported}")
