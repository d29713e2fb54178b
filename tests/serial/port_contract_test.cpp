// Every port the program has, and the tests' own, against what transport.h
// promises.
#include "port_contract.h"

#include "fake_transport_rig.h"
#include "network_port_rigs.h"
#include "pty_port_rigs.h"
#include "simulated_port_rig.h"

namespace vantiro {

using Ports = ::testing::Types<SerialOnPtyRig, NetworkRfc2217Rig, NetworkSocketRig, RouterOnPtyRig,
                               RouterOnNetworkRig, SimulatedPortRig, FakeTransportRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(EveryPort, PortContract, Ports, RigName);

}  // namespace vantiro
