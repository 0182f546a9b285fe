#pragma once
// The password hashes are shared with the terminal, which checks them off-line: see protocol.
#include "protocol/PasswordHash.h"

namespace srv {
namespace PasswordHash = tp::PasswordHash;
}
