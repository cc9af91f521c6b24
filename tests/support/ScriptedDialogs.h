#pragma once
// A dialogs seam for tests: records every message box and file/colour/font request
// and answers from queues the test fills. Without a scripted answer:
//   message: Ok for an Ok box, otherwise the first button (Yes for YesNo/YesNoCancel and
//            their ...DefaultNo sets, Ok for OkCancel); the answer given is recorded
//            with the message;
//   file, colour, font: cancel (empty optional).
#include "Dialogs.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct RecordedMessage {
    platform::MsgKind kind;
    QString caption;
    QString text;
    platform::MsgButtons buttons;
    platform::MsgResult answer;   // what the fake answered
};

struct RecordedFileRequest {
    bool save = false;
    QString caption;
    QString dir;
    QString fileName;   // save dialogs only
    QString filter;     // Qt form
    std::optional<QString> answer;
};

class ScriptedDialogs : public platform::IDialogs {
public:
    // Installs a fresh instance as the process-wide dialogs and returns it.
    static std::shared_ptr<ScriptedDialogs> install();
    // Restores the real dialogs.
    static void uninstall();

    // Answer queues (first pushed, first used).
    void pushAnswer(platform::MsgResult r) { FAnswers.push_back(r); }
    void pushOpenFile(const QString &path) { FOpen.push_back(path); }
    void pushOpenCancel() { FOpen.push_back(std::nullopt); }
    void pushSaveFile(const QString &path) { FSave.push_back(path); }
    void pushSaveCancel() { FSave.push_back(std::nullopt); }
    void pushColor(const QColor &c) { FColors.push_back(c); }
    void pushColorCancel() { FColors.push_back(std::nullopt); }
    void pushFont(const QFont &f) { FFonts.push_back(f); }
    void pushFontCancel() { FFonts.push_back(std::nullopt); }

    // Called for every message after it is recorded (e.g. to check state while "open").
    std::function<void(const RecordedMessage &)> onMessage;

    // What happened.
    std::vector<RecordedMessage> messages;
    std::vector<RecordedFileRequest> fileRequests;
    std::vector<QColor> colorRequests;   // initial colours offered
    std::vector<QFont> fontRequests;     // initial fonts offered

    // Texts of all messages, in order; the last message's text or "" when none.
    QStringList texts() const;
    QString lastText() const;
    void clear();
    // Scripted answers not used yet (a test may assert all were consumed).
    std::size_t pendingAnswers() const
    { return FAnswers.size() + FOpen.size() + FSave.size() + FColors.size() + FFonts.size(); }

    platform::MsgResult message(QWidget *parent, platform::MsgKind kind, const QString &caption,
                                const QString &text, platform::MsgButtons buttons) override;
    std::optional<QString> openFile(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) override;
    std::optional<QString> saveFile(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &fileName, const QString &filter) override;
    std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial) override;

private:
    std::deque<platform::MsgResult> FAnswers;
    std::deque<std::optional<QString>> FOpen, FSave;
    std::deque<std::optional<QColor>> FColors;
    std::deque<std::optional<QFont>> FFonts;
};

// Installs ScriptedDialogs for a scope and restores the real dialogs (and the real
// modal loop) afterwards.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs() : dialogs(ScriptedDialogs::install()) {}
    ~ScopedScriptedDialogs();
    ScriptedDialogs *operator->() const { return dialogs.get(); }
    std::shared_ptr<ScriptedDialogs> dialogs;
};
