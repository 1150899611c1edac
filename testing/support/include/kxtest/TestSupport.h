#pragma once
// Everything of kx-test-support that needs no Qt: temporary folders, peer processes, test
// certificates and the Python runner.

#include "kxtest/PeerProcess.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
