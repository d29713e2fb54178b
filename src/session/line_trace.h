#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <functional>

#include "link/link_observer.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace vantiro {
// The line trace: one line for every chunk of bytes written to the port or
// read from it, and one for each of the link's turns between them, each
// with the milliseconds since the trace's clock started (the program's
// start) and a direction:
//       1234 -- search step 5: 2400 baud, no parity
//       1236 tx \r\r\rDL\r
//       1322 rx UP------------------\r\n
// "tx" bytes went to the instrument, "rx" bytes came from it, "--" is the
// link's own; bytes are escaped as the simulator's log escapes them.
//
// Lines go to a file (or standard error) while one is open, and as debug
// messages of the category "vantiro.link" while that is enabled
// (QT_LOGGING_RULES="vantiro.link.debug=true"). The owner attaches the trace
// to the link only while Listening(), so an untraced link pays nothing.
class LineTrace : public LinkObserver {
public:
    using Clock = std::function<qint64()>;  // milliseconds

    // By default the clock starts now.
    explicit LineTrace(Clock clock = {});

    // Appends to path ("-": standard error). False, with the reason in
    // *problem, when it cannot be opened; a file already open is closed.
    bool Open(const QString& path, QString* problem);
    void Close();
    bool Writing() const { return file_.isOpen(); }
    // The file written to, or last written to ("-": standard error).
    QString Path() const { return path_; }

    // Whether anything takes the lines: an open file or the enabled category.
    bool Listening() const { return Writing() || lcLink().isDebugEnabled(); }

    // Called, once, when a write to the file fails; the file is closed by
    // then. It comes from inside a tick of the link: it must not wait.
    std::function<void(const QString& problem)> onWriteFailed;

    // One line as it is written, without its newline.
    static QString Line(qint64 ms, QStringView direction, QStringView text);

    void BytesSent(std::string_view bytes) override;
    void BytesReceived(std::string_view bytes) override;
    void PortOpened(const LineSettings& settings, const std::string& description) override;
    void PortNotOpened(const LineSettings& settings, const std::string& reason) override;
    void PortClosed(uint32_t port) override;
    void PortLost(uint32_t port, const std::string& description) override;
    void SearchStepTaken(int index, const SearchStep& step) override;
    void InstrumentFound(const LineSettings& settings) override;
    void GreetingDue() override;
    void LanguageDue(Language language) override;
    void ReplyTimedOut(int32_t retryCount) override;
    void RepeatDue() override;
    void FellBackToSearch() override;

    // A line of the owner's own among the link's ("--").
    void Note(const QString& text) { Write(u"--", text); }

private:
    void Write(QStringView direction, const QString& text);
    bool WriteToFile(const QString& line);

    Clock clock_;
    QElapsedTimer started_;
    QFile file_;
    QString path_;
};

}  // namespace vantiro
