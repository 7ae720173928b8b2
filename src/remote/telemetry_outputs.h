// The motion and dashboard outputs (least form: their sockets never open).
#pragma once

namespace Movara {
void Close();
}
namespace Dialix {
void Close();
}
