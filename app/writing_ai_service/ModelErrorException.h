#pragma once
// A ModelError raised as an exception, for code that reports failures by throwing.

#include <stdexcept>

#include "writing_ai_service/ModelError.h"

struct ModelErrorException : std::runtime_error {
    explicit ModelErrorException(ModelError e) : std::runtime_error(e.message().toStdString()), error(std::move(e)) {}
    ModelError error;
};
