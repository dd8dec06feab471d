#pragma once
// What the stage asks of the text-field code above it: a field is made when an edit text is
// placed, freed when its object goes, and draws itself when its edges are built. The player
// installs the text-field code on its stage.
#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SMatrix.h"

namespace movie {

struct SPlacedObject;

class SFieldHooks {
 public:
  virtual ~SFieldHooks() = default;
  // An edit text was placed (or an object became one).
  virtual void FieldPlaced(SPlacedObject* object) = 0;
  // The object's field goes (the object is freed or changes character).
  virtual void FieldRemoved(SPlacedObject* object) = 0;
  // Edges and colours of the field into the object's lists; matrix maps it to raster units.
  virtual void BuildFieldEdges(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform) = 0;
  // Lays the object's field out again when its text changed since its lines were built.
  virtual void LayOutField(SPlacedObject* object) = 0;
};

}  // namespace movie
