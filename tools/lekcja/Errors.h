#pragma once
// The three ways a command of the lesson tool fails, each with a Polish message.
#include <QString>
#include <stdexcept>

namespace lekcja {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }
private:
    QString FMessage;
};

// Something in the table, the media or the lesson is wrong (exit status 1).
class DataError : public ToolError {
public:
    using ToolError::ToolError;
};

// The command line is wrong (exit status 2).
class UsageError : public ToolError {
public:
    using ToolError::ToolError;
};

// The file cannot be read as a lesson at all (the check's exit status 2).
class NotALessonError : public ToolError {
public:
    using ToolError::ToolError;
};

// The user asked to stop (Ctrl+C, or a cancel button); nothing was written.
class Interrupted : public ToolError {
public:
    Interrupted() : ToolError(QStringLiteral("przerwano na żądanie użytkownika")) {}
};

// "wiersz N: " + message.
inline DataError rowError(int row, const QString &message)
{
    return DataError(QStringLiteral("wiersz %1: %2").arg(row).arg(message));
}

} // namespace lekcja
