# Checks the built engine library: every symbol it exports belongs to its C
# interface (no C++ names leak out but the one C++ form of trvsAddToLog),
# and exactly the functions of the interface built so far are there. Run
# by CTest with -DLIBRARY=<path>.
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "no engine library at '${LIBRARY}'")
endif()
execute_process(COMMAND readelf --wide --dyn-syms "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf --dyn-syms failed on ${LIBRARY}")
endif()
set(exported "")
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +[A-Z]+ +(GLOBAL|WEAK|UNIQUE) +DEFAULT +([0-9A-Z]+) +([^ @]+)")
    if(NOT CMAKE_MATCH_2 STREQUAL "UND")
      set(name "${CMAKE_MATCH_3}")
      if(NOT name MATCHES "^(trvs|tx_|trvvb|_Index|_trvRegisterViewer$|WhatIsThis$|Dll|_Z12trvsAddToLogPKc$)")
        message(FATAL_ERROR "the engine library exports '${name}', which is not part of its C interface")
      endif()
      list(APPEND exported "${name}")
    endif()
  endif()
endforeach()
if(NOT exported)
  message(FATAL_ERROR "the engine library exports nothing")
endif()
# Exactly these: a function of the interface that is not built yet must not
# be exported, and every one that is built must be.
set(expected
    _trvRegisterViewer
    trvsDoInit trvsDoShutDown trvsDoIndexJob trvsGetIndexInfo trvsGetIndexList
    trvsDeleteIndex trvsMergeIndexes trvsSetOptions trvsGetOptions trvsDoGetFileText
    trvsConvertFile trvsRunScript trvsVersion trvsVersionEx trvsDebugLog
    trvsDebugLogEx trvsAddToLog _Z12trvsAddToLogPKc
    tx_DoInit tx_DoShutDown tx_DoIndexJob tx_GetIndexInfo tx_GetIndexList
    tx_DeleteIndex tx_SetOptions tx_GetOptions tx_DoGetFileText tx_ConvertFile
    tx_RunScript tx_Version tx_DebugLog
    _IndexOpen _IndexOpenDocInfo _IndexClose _IndexRenameDoc _IndexGetDocInfo
    _IndexGetDocInfoByName
    trvsDoSearchJob trvsCreateSearcher trvsDeleteSearcher
    tx_DoSearchJob tx_CreateSearcher tx_DeleteSearcher
    trvvbInit trvvbShutDown trvvbVersion trvvbDebugLog trvvbIndex trvvbSearch
    trvvbSetOptions trvvbGetOptions trvvbConvertFile WhatIsThis
    DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer
    DllRegisterCommand)
foreach(name IN LISTS expected)
  list(FIND exported "${name}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "the engine library does not export '${name}'")
  endif()
endforeach()
foreach(name IN LISTS exported)
  list(FIND expected "${name}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "the engine library exports '${name}', which is not built yet or not part of its interface")
  endif()
endforeach()
message(STATUS "exports: ${exported}")
