#pragma once
// What a failure says to the writer: the core's own message, else the exception's text.

#include <exception>
#include <string>

std::string errorText(const std::exception& error);
