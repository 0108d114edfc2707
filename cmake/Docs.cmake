# Optional API reference: `cmake --build <dir> --target docs` renders the
# comments of the public headers (the single source) with Doxygen into
# <dir>/docs/html. Without Doxygen there is no such target.
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  set(DOXYGEN_PROJECT_NAME QuorvixLog)
  set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
  set(DOXYGEN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/docs)
  set(DOXYGEN_GENERATE_LATEX NO)
  set(DOXYGEN_EXTRACT_ALL YES)
  set(DOXYGEN_EXCLUDE_SYMBOLS detail)
  set(DOXYGEN_ENABLE_PREPROCESSING YES)
  # Document every form: with fmt and with exceptions.
  set(DOXYGEN_PREDEFINED "QX_LOG_HAS_FMT=1" "QX_LOG_HAS_EXCEPTIONS=1" "QX_LOG_API=" "QX_LOG_BEGIN_DECLS="
                         "QX_LOG_END_DECLS=")
  set(DOXYGEN_MACRO_EXPANSION YES)
  set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
  set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/README.md)
  set(DOXYGEN_WARN_IF_UNDOCUMENTED NO)
  doxygen_add_docs(docs
    ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs
    ${PROJECT_SOURCE_DIR}/include/QuorvixLog.h ${PROJECT_SOURCE_DIR}/include/QuorvixLog.hpp
    COMMENT "API reference from the public headers")
endif()
