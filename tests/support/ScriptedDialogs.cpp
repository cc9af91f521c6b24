/*
 * Answers dialog requests from queues the test fills and records each request together with the
 * answer it got. message() takes the next scripted result, or derives one from the button set,
 * records it and then calls onMessage. The file, colour and font requests pop their own queues and
 * give an empty optional when the queue is empty or holds a pushed cancel. install() and
 * uninstall() register and drop the instance through platform::setDialogs, and clear() empties
 * both the records and the pending answers.
 */
#include "ScriptedDialogs.h"

#include <QStringList>

using platform::MsgButtons;
using platform::MsgResult;

std::shared_ptr<ScriptedDialogs> ScriptedDialogs::install()
{
    auto d = std::make_shared<ScriptedDialogs>();
    platform::setDialogs(d);
    return d;
}

void ScriptedDialogs::uninstall()
{
    platform::setDialogs(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

QString ScriptedDialogs::lastText() const
{
    return messages.empty() ? QString() : messages.back().text;
}

void ScriptedDialogs::clear()
{
    messages.clear();
    fileRequests.clear();
    colorRequests.clear();
    fontRequests.clear();
    FAnswers.clear();
    FOpen.clear();
    FSave.clear();
    FColors.clear();
    FFonts.clear();
}

MsgResult ScriptedDialogs::message(QWidget *, platform::MsgKind kind, const QString &caption,
                                   const QString &text, MsgButtons buttons)
{
    MsgResult answer;
    // A scripted answer is used as given, even when it is not one of the offered buttons.
    if (!FAnswers.empty()) {
        answer = FAnswers.front();
        FAnswers.pop_front();
    } else {
        switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel: answer = MsgResult::Ok; break;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
        case MsgButtons::YesNoDefaultNo:
        case MsgButtons::YesNoCancelDefaultNo: answer = MsgResult::Yes; break;
        default: answer = MsgResult::Ok; break;
        }
    }
    // The message is recorded before the callback runs, so onMessage sees it as messages.back().
    messages.push_back({kind, caption, text, buttons, answer});
    if (onMessage)
        onMessage(messages.back());
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget *, const QString &caption, const QString &dir,
                                                 const QString &filter)
{
    std::optional<QString> answer;
    if (!FOpen.empty()) {
        answer = FOpen.front();
        FOpen.pop_front();
    }
    // Open requests record an empty fileName, since only save dialogs take one.
    fileRequests.push_back({false, caption, dir, QString(), filter, answer});
    return answer;
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget *, const QString &caption, const QString &dir,
                                                 const QString &fileName, const QString &filter)
{
    std::optional<QString> answer;
    if (!FSave.empty()) {
        answer = FSave.front();
        FSave.pop_front();
    }
    fileRequests.push_back({true, caption, dir, fileName, filter, answer});
    return answer;
}

std::optional<QColor> ScriptedDialogs::chooseColor(QWidget *, const QColor &initial)
{
    // The initial colour is recorded before the queue is checked, so a request is logged even when
    // it is cancelled.
    colorRequests.push_back(initial);
    if (FColors.empty())
        return std::nullopt;
    auto c = FColors.front();
    FColors.pop_front();
    return c;
}

std::optional<QFont> ScriptedDialogs::chooseFont(QWidget *, const QFont &initial)
{
    fontRequests.push_back(initial);
    if (FFonts.empty())
        return std::nullopt;
    auto f = FFonts.front();
    FFonts.pop_front();
    return f;
}

// Also resets the modal hook, which a test may have set while the scripted dialogs were installed.
ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    ScriptedDialogs::uninstall();
    platform::setModalHook({});
}
