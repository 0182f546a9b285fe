#pragma once
// The data module of the back-office client: made once, before the main window.
#include "server_access/ClientDataSet.h"
#include "server_access/DSConnection.h"

#include <QObject>

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // The connection component (owned by the connection routines, see U_Public::Con1).
    tp::DSConnection& Con1();

    // The operators allowed in the back office: filled by the login dialog, read by operator lists.
    tp::ClientDataSet* CDS_Czy = nullptr;
};

// The one instance; null before it is made and after it is freed.
extern TDM* DM;
