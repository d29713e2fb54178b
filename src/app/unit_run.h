#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "app/demo_run.h"
#include "procedure/audit_trail.h"
#include "procedure/procedure_run.h"
#include "procedure/run_filing.h"
#include "session/panel_session.h"

namespace vantiro {
// What one unit of a headless run is given.
struct UnitSetup {
    uint32_t port = 0;  // 0: the stored port
    ProcedureParams params;
    QString procedureFile;  // as given on the command line
    QByteArray procedureText;
    QString reportPath;  // empty: no report
    QString linePrefix;  // before each printed line: "COM3  " in a batch
    std::optional<std::string> demoChoices;
    std::optional<std::string> traceFile;
};

// One unit of a headless run: a session of its own on its own port, the
// procedure's run on it, its steps printed as they start, and its reports
// and audit record filed when it ends, however it ends.
class UnitRun : public QObject {
    Q_OBJECT
public:
    UnitRun(UnitSetup setup, const TransportFactory& ports, AuditTrail* trail,
            QObject* parent = nullptr);
    ~UnitRun() override;

    void Start();
    void Stop();
    bool Finished() const { return finished_; }
    const RunResult& Result() const { return run_->Result(); }
    QString PortName() const;
    const Filed& Filing() const { return filed_; }

signals:
    void finished();

private:
    void Print(const QString& line) const;
    void OnFinished(const RunResult& result);

    UnitSetup setup_;
    AuditTrail* trail_;
    std::unique_ptr<DemoRun> demo_;
    std::unique_ptr<PanelSession> session_;
    std::unique_ptr<ProcedureRun> run_;
    QDateTime started_;
    Filed filed_;
    bool finished_ = false;
};

}  // namespace vantiro
