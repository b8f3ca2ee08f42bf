#pragma once

class QMimeData;
class QWidget;

namespace orvtest {

// Sends a drop of data onto the widget, as a drag from a file manager
// would: the drag enters, then drops. True when the drop was accepted.
bool Drop(QWidget& target, QMimeData& data);

}  // namespace orvtest
