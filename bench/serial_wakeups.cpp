// How often the event loop wakes with the program's two timers running and a
// pseudo-terminal streaming display frames at the port: against the timers
// alone, and against QSerialPort's own reader. Prints figures, judges nothing.
//
//   serial_wakeups [seconds per run, default 5]
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "serial/serial_transport.h"

namespace {

using namespace std::chrono_literals;

// The instrument: a 49-byte display frame every 100 ms, arriving in three
// chunks as a UART's FIFO hands them over; whatever the port sends is read
// and dropped.
class StreamingPty {
public:
    // Opens the master side, unlocks its slave and links that slave as COM1 in a fresh temporary
    // directory. The SerialTransport run is given the directory, the QSerialPort run the slave's
    // own path.
    StreamingPty() {
        // Non-blocking, because the streamer's drain loop ends only when a read with nothing
        // waiting returns at once instead of sleeping.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        grantpt(master_);
        unlockpt(master_);
        slavePath_ = ptsname(master_);
        // Held so the pty stays up while the port is closed.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        char dir[] = "/tmp/vantiro-bench-XXXXXX";
        dir_ = mkdtemp(dir);
        link_ = dir_ + "/COM1";
        symlink(slavePath_.c_str(), link_.c_str());
    }
    ~StreamingPty() {
        // The streamer uses the master, so its thread ends before the descriptors close; the link
        // goes before the directory because rmdir removes only empty ones.
        Stop();
        unlink(link_.c_str());
        rmdir(dir_.c_str());
        close(slave_);
        close(master_);
    }

    const std::string& PortDir() const { return dir_; }
    const std::string& SlavePath() const { return slavePath_; }

    void Start() {
        streamer_ = std::thread([this] {
            const std::string frame(49, 'F');
            auto next = std::chrono::steady_clock::now();
            char sink[4096];
            while (!stop_) {
                for (const auto& [from, length] : {std::pair{0, 16}, {16, 16}, {32, 17}}) {
                    if (write(master_, frame.data() + from, length) < 0) return;
                    std::this_thread::sleep_for(2ms);
                }
                while (read(master_, sink, sizeof sink) > 0) {
                }
                // Counting on from the last due time, not from now, keeps the 2 ms pauses and the
                // writes out of the period: ten frames a second, about 490 bytes.
                next += 100ms;
                std::this_thread::sleep_until(next);
            }
        });
    }

    void Stop() {
        stop_ = true;
        // No thread exists if Start was never called, as when QSerialPort fails to open, and a
        // second call finds it joined already. Joining can take about 100 ms, the streamer's
        // longest sleep.
        if (streamer_.joinable()) streamer_.join();
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_, dir_, link_;
    std::atomic<bool> stop_{false};
    std::thread streamer_;
};

struct Figures {
    double wakesPerSecond;
    long bytesRead;
};

// The program's Timer0 (40 ms, reads) and Timer1 (100 ms, polls the display).
Figures Measure(int seconds, const std::function<long()>& read, const std::function<void()>& poll) {
    long bytes = 0;
    QTimer timer0, timer1;
    // Qt's default coarse timers may shift by up to 5% to fire together, which would change the
    // count being measured.
    timer0.setTimerType(Qt::PreciseTimer);
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer0, &QTimer::timeout, [&] { bytes += read(); });
    QObject::connect(&timer1, &QTimer::timeout, poll);
    timer0.start(40);
    timer1.start(100);

    long wakes = 0;
    // The dispatcher outlives this call, while the lambda refers to the local count, hence the
    // disconnect before returning. Alone, the timers fire 25 and 10 times a second, so expect up
    // to about 35 wakes, fewer when both fall due together.
    const auto counter = QObject::connect(QAbstractEventDispatcher::instance(),
                                          &QAbstractEventDispatcher::awake, [&] { ++wakes; });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counter);
    return {static_cast<double>(wakes) / seconds, bytes};
}

// Sent with sizeof - 1, which leaves out the terminating zero: six bytes a poll.
const char kPoll[] = "\r\nLCD\r";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("event-loop wake-ups per second, %d s per run\n", seconds);

    {
        const Figures alone = Measure(
            seconds, [] { return 0L; }, [] {});
        std::printf("  the two timers alone                   %6.1f/s\n", alone.wakesPerSecond);
    }
    {
        StreamingPty pty;
        // Declared after the pty, so destroyed before it, while the link and the descriptors still
        // exist.
        vantiro::SerialTransport device(pty.PortDir());
        device.SetPortNo(1);
        device.SetActive(true);
        pty.Start();
        const Figures figures = Measure(
            seconds,
            [&] {
                uint8_t buffer[256];
                return static_cast<long>(device.Read(buffer, sizeof buffer));
            },
            [&] { device.Write(reinterpret_cast<const uint8_t*>(kPoll), sizeof kPoll - 1); });
        std::printf("  SerialTransport, frames streaming        %6.1f/s  (%ld bytes read)\n",
                    figures.wakesPerSecond, figures.bytesRead);
    }
    {
        StreamingPty pty;
        QSerialPort port;
        port.setPortName(QString::fromStdString(pty.SlavePath()));
        if (!port.open(QIODevice::ReadWrite)) {
            std::printf("  QSerialPort: %s\n", qPrintable(port.errorString()));
            return 0;
        }
        QByteArray received;
        // Bytes are collected whenever Qt reports them; the 40 ms timer then only takes the count
        // and empties the buffer, so the reader's wakes come on top of the timers'.
        QObject::connect(&port, &QSerialPort::readyRead, [&] { received += port.readAll(); });
        pty.Start();
        const Figures figures = Measure(
            seconds,
            [&] {
                const long count = received.size();
                received.clear();
                return count;
            },
            [&] { port.write(kPoll, sizeof kPoll - 1); });
        std::printf("  QSerialPort's reader, frames streaming %6.1f/s  (%ld bytes read)\n",
                    figures.wakesPerSecond, figures.bytesRead);
    }
    return 0;
}
