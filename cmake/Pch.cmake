# Precompiled headers: Qt's widget headers (and GoogleTest's for the window tests) are
# parsed once for the whole build instead of once per source file. Two holder targets
# make them; every library with windows and every window test reuses theirs.

set(ORLIK_PCH_QT
  <memory> <string> <vector> <functional> <optional> <algorithm>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
  <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QTimer>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter> <QtGui/QKeyEvent>
  <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QMainWindow> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QMenu> <QtWidgets/QAbstractScrollArea>)

if(ORLIK_PCH)
  set(_holder_src ${CMAKE_BINARY_DIR}/pch_holder.cpp)
  file(WRITE ${_holder_src} "// Holds the shared precompiled headers.\n")
  add_library(orlik_pch_qt STATIC ${_holder_src})
  target_link_libraries(orlik_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(orlik_pch_qt PRIVATE ${ORLIK_PCH_QT})
  set_target_properties(orlik_pch_qt PROPERTIES AUTOMOC OFF AUTORCC OFF)
  if(ORLIK_BUILD_TESTS)
    add_library(orlik_pch_test STATIC ${_holder_src})
    # Without Qt Test's headers: their build-folder macro differs in every test folder,
    # which would make the header unusable everywhere but here.
    target_link_libraries(orlik_pch_test PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(orlik_pch_test PRIVATE ${ORLIK_PCH_QT} <gtest/gtest.h>)
    set_target_properties(orlik_pch_test PROPERTIES AUTOMOC OFF AUTORCC OFF)
  endif()
endif()

# A library or program whose sources include Qt's widget headers.
function(orlik_qt_pch target)
  if(ORLIK_PCH)
    target_precompile_headers(${target} REUSE_FROM orlik_pch_qt)
  endif()
endfunction()

# A test that builds windows (links Qt Widgets and GoogleTest).
function(orlik_test_pch target)
  if(ORLIK_PCH)
    target_precompile_headers(${target} REUSE_FROM orlik_pch_test)
  endif()
endfunction()
