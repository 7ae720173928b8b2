#pragma once

// Cone and tube tables of the suspension drawing.
void InitConeTables();
