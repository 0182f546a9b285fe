#pragma once
// Operators' rights: the catalogue of every rights group and item, and the one rule that says
// whether a rights string grants an item. The clients test their session's strings with it, the
// server tests the logged-in operator's stored strings with it.
//
// A rights string has one character per item, item n at position n. Only '0' refuses; a position
// beyond the end of the string (an empty string too) and any other character grant. The operator
// "admin" (exactly so written) holds every item.
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

namespace tp::Rights {

inline const QString Admin = QStringLiteral("admin");

bool isAdmin(const QString& user);
// Item n (1-based) of one group's string.
bool granted(const QString& rights, int item);
// The same for an operator: admin holds every item.
bool holds(const QString& user, const QString& rights, int item);

enum class Family { BackOffice, Terminal, Mobile };

struct Group {
    Family family;
    QLatin1String column; // the Users column holding the string
    int qxEntry;          // back-office groups: entry of the session's Qx (1..8); else 0
    QString caption;      // "一、系统设置"
    QStringList items;    // captions in item order, the number included: "1、查看商品信息"
    int size() const { return int(items.size()); }
};

// Every group, in catalogue order within its family: the eight back-office groups (Qx 1..8), the
// terminal group, the four mobile groups.
const QList<Group>& catalogue();
QList<Group> groups(Family family);
// The group stored in that column (compared without regard to case); null when none.
const Group* groupOf(const QString& column);

// A group's string of a fully refused or fully granted operator.
QString none(const Group& g);

} // namespace tp::Rights
