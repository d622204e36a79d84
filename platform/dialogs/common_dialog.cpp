#include "platform/dialogs/common_dialog.h"
