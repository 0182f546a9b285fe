#pragma once
// one of the library's own headers
