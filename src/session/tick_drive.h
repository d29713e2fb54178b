#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace vantiro {
// Runs the link's two ticks on their grid: the reply scanner every 40 ms and
// the supervisor every 100 ms. The link's pacing is counted in ticks, so the
// timers are precise ones.
class TickDrive : public QObject {
public:
    static constexpr int kReplyScanMs = 40;
    static constexpr int kSupervisorMs = 100;

    TickDrive(std::function<void()> replyScanTick, std::function<void()> supervisorTick,
              QObject* parent = nullptr);

    void Start();
    bool Running() const { return replyScan_.isActive(); }

private:
    QTimer replyScan_;
    QTimer supervisor_;
};

}  // namespace vantiro
