#pragma once

class QIODevice;

namespace vantiro {
class TrendStore;

// Writes the store's points as CSV (RFC 4180, UTF-8, CR LF), a record for
// each slot in which a line has a value:
//   time,PV kPa,OUT mA,OUT %
//   2026-12-15T11:30:00.500,52.040,12.432,52.0
// time is the slot's start, local, to the millisecond; a line's field is
// empty where it has a gap. False when the device took less than it was
// given.
bool WriteTrendCsv(const TrendStore& store, QIODevice& to);

}  // namespace vantiro
