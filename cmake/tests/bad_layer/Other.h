#pragma once
// a header of the same folder that belongs to the layer above
