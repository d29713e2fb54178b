#pragma once

#include <string>

namespace vantiro {
// --verify-audit [FILE]: checks the audit trail's chain (the user's own
// when FILE is empty) and says what it found on standard output. 0 when the
// chain is whole, 1 when a record breaks it or the file cannot be read.
int VerifyAuditCommand(const std::string& file);

// --compare A.json B.json: the noted values of two run reports side by
// side, a line a name, each same or different. 0 when all are the same, 1
// when any differs, 2 when a report cannot be read.
int CompareReportsCommand(const std::string& left, const std::string& right);

}  // namespace vantiro
