#pragma once
// The general exception class of the system: local failures, transport failures and errors the
// server raised all arrive as one of these, carrying the text shown to the user.
#include <QString>
#include <exception>

namespace tp {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace tp
