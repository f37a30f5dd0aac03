#pragma once
// Applies the deployment's settings (the settings file beside the program,
// already read by CfgSettingsLoadFile) to the modules that hold built-in keys
// and addresses. A key that is absent keeps the built-in value; a malformed
// value is logged and keeps it too.
//
//   auth.server                 the auth server ("authsrv" on the command line wins)
//   msg.generator               key exchange: the group's generator (decimal)
//   msg.prime, msg.server-public   key exchange: 64-byte numbers in hex, most
//                               significant digit first (all three msg keys together)
//   rsa.modulus, rsa.exponent   the server's public key for credentials: 256 and
//                               at most 3 bytes in hex, most significant first (both)
//   mail.endpoint, mail.sender, mail.recipients, mail.domain   the report mail
//   diag.echo-host, diag.game-host, diag.file-host, diag.login-host, diag.trace-host
//                               the network diagnostic's servers (name or a.b.c.d[:port])
//   diag.ports                  the ports of its server test, "<first>,<second>"
//   manifest.start-file-id, manifest.list0, manifest.list1, manifest.list2
//                               the manifest: this program's start file id and the fetch
//                               lists (comma-separated decimal ids, each list whole or not at all)
//   ui.last-device              the video card's PCI device id that the unsupported-card
//                               question already knows (decimal; applied as the UI starts)
//   update.key                  the key newer programs from the file servers are signed
//                               with: modulus:exponent, 256 and at most 3 bytes in hex
//   portal.key                  the key the portal login library is signed with (as update.key)

#include <cstdint>

// Returns the number of settings that were refused.
uint32_t ZvSettingsApply();
