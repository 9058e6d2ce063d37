// Test-only entry points of rich content and the assistant turn.
#pragma once

#include "python_module/function_table.hpp"

namespace pymod::testing {

// content_id(data: bytes) -> str: the 22-character identifier of the bytes.
PyObject* content_id(const Slots& slots);
// read_assistant_message(value) -> dict: read as an assistant message (the
// keys after a chat message's role) and written back.
PyObject* read_assistant_message(const Slots& slots);

}  // namespace pymod::testing
