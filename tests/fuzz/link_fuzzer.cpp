// Feeds arbitrary byte chunks and events through the port into the scanner
// and the supervisor over many ticks, checking the link's invariants.
#include <cstdio>
#include <cstdlib>

#include "../link/fake_instrument.h"
#include "../link/fake_transport.h"
#include "link/device_link.h"
#include "link/framing.h"

using namespace vantiro;

namespace {

// Aborts instead of returning an error, because a crash is what makes the fuzzer stop and keep the
// input that broke the rule.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// An enum variable can hold a number that no enumerator names. Such a value matches no case and
// falls out of the switch to false.
bool IsPhase(LinkPhase phase) {
    switch (phase) {
        case LinkPhase::running:
        case LinkPhase::searching:
        case LinkPhase::found:
        case LinkPhase::language: return true;
    }
    return false;
}

bool IsReplyState(ReplyState state) {
    switch (state) {
        case ReplyState::replied:
        case ReplyState::awaiting:
        case ReplyState::quiet: return true;
    }
    return false;
}

// Runs after every event rather than once at the end, so a broken rule aborts at the event that
// caused it.
void CheckInvariants(const DeviceLink& link, const FakeDisplay& display,
                     const FakeTransport& device) {
    const ReplyScanner& scanner = link.Scanner();
    const LinkSupervisor& supervisor = link.Supervisor();
    Check(scanner.rxLength() >= 0 && scanner.rxLength() <= 254, "rxLength within 0..254");
    Check(scanner.lcdLine1().size() <= 20 && scanner.lcdLine2().size() <= 20,
          "rows at most 20 bytes");
    Check(display.Row1().size() <= 20 && display.Row2().size() <= 20,
          "shown rows at most 20 bytes");
    // 19 spaces leave two of the 21 bytes for the glyph.
    Check(display.CursorRow().size() <= 21, "cursor row at most 19 spaces and the glyph");
    Check(supervisor.searchStep() >= 0 && supervisor.searchStep() <= 32, "searchStep within 0..32");
    Check(IsPhase(supervisor.linkPhase()), "linkPhase is a phase");
    Check(IsReplyState(scanner.replyState()), "replyState is a state");
    Check(device.rx.size() <= 255 && device.tx.size() <= 255, "port queues at most 255 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeTransport device;
    FakeDisplay display;
    DeviceLink link(device, display);
    // Port 1 at 9600 without parity matches the instrument made below, so the two can talk once an
    // event ends its silence.
    link.SetActiveSettings({1, 9600, 0, 8, 2});
    FakeInstrument instrument(device, br9600, ptNoParity);
    instrument.silent = true;

    link.OpenPort();
    size_t i = 0;
    while (i < size) {
        // The low three bits choose the event and the higher bits carry its argument. Each pass
        // uses up at least this byte, so the loop ends.
        const uint8_t op = data[i++];
        switch (op % 8) {
            case 0: {  // a chunk from the line
                // The length byte may be missing, which counts as 0, or may promise more than is
                // left. With length 200 and 5 bytes remaining, n is 5, so the read stays inside
                // the input.
                const size_t length = i < size ? data[i++] : 0;
                const size_t n = std::min(length, size - i);
                device.Receive(std::string(reinterpret_cast<const char*>(data + i), n));
                i += n;
                break;
            }
            case 1:
            case 2: link.Timer0Timer(); break;
            case 3: link.Timer1Timer(); break;
            case 4: instrument.silent = !instrument.silent; break;
            // The key is one of the 16 characters from 0x30 to 0x3F: op 0x3D gives 61 / 8 = 7,
            // hence 0x37, the key '7'.
            case 5: link.QueueCommand(KeyCommand(static_cast<char>(0x30 + op / 8 % 16))); break;
            case 6:
                link.SetLanguage(op / 8 % 2 == 1 ? Language::chinese : Language::english);
                break;
            case 7:
                // With the top bit set, only the fake's open failure is toggled, which later opens
                // then meet. Otherwise the port is opened again at a speed other than the
                // instrument's 9600: op 0x47 gives 300, op 0x07 gives 115200.
                if (op & 0x80) {
                    device.failOpen = !device.failOpen;
                } else {
                    link.SetActiveSettings({1, op & 0x40 ? 300u : 115200u, 0, 8, 2});
                    link.OpenPort();
                }
                break;
        }
        CheckInvariants(link, display, device);
    }
    return 0;
}
