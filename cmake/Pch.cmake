# Precompiled headers (-DTP_PCH=ON): each library parses its Qt and standard headers once instead
# of once per file. Off by default: not yet measured to pay for itself here. The test programs
# cannot share one (each defines its own QT_TESTCASE_BUILDDIR, which invalidates a shared header).
option(TP_PCH "Precompile the Qt and standard headers of each target" OFF)

set(TP_PCH_CORE
  <algorithm> <functional> <memory> <optional> <vector>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList>
  <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QSet> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QVariant> <QtCore/QCborValue> <QtCore/QCborMap> <QtCore/QCborArray> <QtCore/QTimer>)
set(TP_PCH_WIDGETS ${TP_PCH_CORE}
  <QtWidgets/QAbstractButton> <QtGui/QAction> <QtWidgets/QApplication> <QtWidgets/QBoxLayout>
  <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDateTimeEdit> <QtWidgets/QDialog>
  <QtWidgets/QGridLayout> <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QTabWidget>
  <QtWidgets/QTableView> <QtWidgets/QToolButton> <QtWidgets/QTreeWidget> <QtWidgets/QWidget>)

# tp_precompile(<target> CORE|WIDGETS)
function(tp_precompile target kind)
  if(TP_PCH)
    target_precompile_headers(${target} PRIVATE ${TP_PCH_${kind}})
  endif()
endfunction()
