/*
 * Sets the global DM to the module being built and clears it when that module dies.
 */
#include "TDM.h"
#include "server_access/U_Public_Net.h"

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    CDS_Czy = new tp::ClientDataSet(QStringLiteral("CDS_Czy"), this);
    DM = this;
}

TDM::~TDM()
{
    if (DM == this) DM = nullptr;
}

tp::DSConnection& TDM::Con1() { return U_Public::Con1(); }
