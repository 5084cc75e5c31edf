# Shared settings for the project's own targets.

function(quorvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QUORVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(quorvex_unity_build target)
  if(QUORVEX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes its sources like headers, so a class derived from a type
    # in an anonymous namespace would be reported as if a header declared it.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Precompiled Qt and standard headers: most of a translation unit's compile time.
function(quorvex_core_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList>
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimeZone>
    <QtCore/QUuid> <QtCore/QVariant>
    <algorithm> <functional> <memory> <mutex> <optional> <stdexcept> <string>
    <utility> <variant> <vector>)
endfunction()

function(quorvex_ui_pch target)
  quorvex_core_pch(${target})
  target_precompile_headers(${target} PRIVATE
    <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter> <QtGui/QPalette>
    <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>
    <QtWidgets/QPushButton>)
endfunction()

# Adds every .cpp/.h of the calling area folder to a library. An area folder's
# CMakeLists.txt is one line: quorvex_area_sources(quorvex_core) or (quorvex_ui).
# The views of a core area live in its views/ subfolder and go to quorvex_ui.
function(quorvex_area_sources library)
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  target_sources(${library} PRIVATE ${_sources})
  get_filename_component(_area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  quorvex_area_unity_groups(${library} ${_area} ${_sources})
  file(GLOB _views CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/views/*.h)
  if(_views)
    target_sources(quorvex_ui PRIVATE ${_views})
    quorvex_area_unity_groups(quorvex_ui ${_area}_views ${_views})
  endif()
endfunction()

# The libraries' batches are formed within one area folder, so a file added to
# one area changes only that area's batches: the names a file keeps in its
# anonymous namespace then meet only those of its own area's files.
function(quorvex_area_unity_groups library group_prefix)
  set(_cpp ${ARGN})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  list(SORT _cpp)
  set(_index 0)
  foreach(_file IN LISTS _cpp)
    math(EXPR _group "${_index} / 8")
    set_source_files_properties(${_file} TARGET_DIRECTORY ${library}
                                PROPERTIES UNITY_GROUP "${group_prefix}_${_group}")
    math(EXPR _index "${_index} + 1")
  endforeach()
endfunction()

# One GoogleTest executable per area: quorvex_add_test(<area> [GUI] [LIBS ...]).
# Every .cpp in the calling folder is compiled in; tests are discovered by CTest
# with the prefix "<area>.".
function(quorvex_add_test area)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${area})
  add_executable(${target} ${_sources})
  # Test executables reuse the libraries' precompiled headers: one of them in
  # a debug build is over 150 MB, too much to repeat for every test area.
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE quorvex_test_main_gui quorvex_ui)
    target_precompile_headers(${target} REUSE_FROM quorvex_ui)
  else()
    target_link_libraries(${target} PRIVATE quorvex_test_main_core)
    target_precompile_headers(${target} REUSE_FROM quorvex_core)
  endif()
  target_link_libraries(${target} PRIVATE quorvex_test_support quorvex_core
                        GTest::gtest GTest::gmock ${ARG_LIBS})
  quorvex_warnings(${target})
  quorvex_unity_build(${target})
  gtest_discover_tests(${target} TEST_PREFIX "${area}." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
