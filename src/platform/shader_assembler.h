// Assembles the text of a version 1.1 vertex shader into tokens
// (shader_tokens.h), for the instructions and registers the program's
// shaders use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum { SHADER_ASSEMBLED = 0, SHADER_INVALID_TEXT = -1 };

// 0 on success; otherwise -1 with the line number and a short reason in error.
int AssembleShaderText(const char* text, std::vector<uint32_t>* code, std::string* error);
