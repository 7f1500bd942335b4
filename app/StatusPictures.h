#pragma once

#include <QPixmap>

// The register's pictures of a message's STATUS, 16 pixels, drawn here: 0 a letter sheet (not exported), 1 a flying
// envelope (exported), 2 an envelope with a red curved arrow (correction), 3 a black arrow pointing back
// (replacement), 4 a red circle with a white bar (deletion). Any other value has no picture.
QPixmap StatusPicture(int status);
