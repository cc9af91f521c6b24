#pragma once
// A Windows-style profile (INI) file: sections and keys compare without regard to
// case; every write, or every batch of writes, goes to disk at once.
#include <QString>
#include <memory>
#include <stdexcept>

namespace platform {

class ProfileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;   // "Unable to write to %s"
};

class TIniFile {
public:
    explicit TIniFile(const QString &path);   // a missing file reads as empty
    ~TIniFile();
    QString FileName() const;

    // Text values longer than 2047 characters are cut to 2047.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Each write goes to disk at once, unless inside BeginUpdate/EndUpdate: there the
    // writes are held and EndUpdate writes the file once, whole (one temporary file,
    // synced, renamed into place, the folder synced). A refused write throws
    // ProfileWriteError. Writes held when the object goes without EndUpdate are dropped.
    void BeginUpdate();
    void EndUpdate();
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
