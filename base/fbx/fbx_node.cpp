/*
 * Gives typed access to the values of a parsed node tree, whichever reader built it. A property
 * holds one of several types, and the accessors convert it or fall back to a neutral value instead
 * of throwing. The node methods add the index check, and Doubles and Ints flatten a node's
 * properties into one list.
 */
#include "base/fbx/fbx_node.h"

namespace Atlas {

namespace {

// AsText returns a reference, so its empty result must outlive the call.
const std::string kNoText;

template <typename Out, typename In>
Out Convert(In v) {
  // Casting a double outside the integer's range is undefined in C++, so that direction goes
  // through FbxSaturate.
  if constexpr (std::is_integral_v<Out> && std::is_floating_point_v<In>)
    return FbxSaturate<Out>(v);
  else
    return static_cast<Out>(v);
}

template <typename Out>
void AppendElements(const FbxProperty& p, std::vector<Out>& out) {
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A scalar adds one element, an array all of its own, and a text none.
        if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, double>) {
          out.push_back(Convert<Out>(v));
        } else if constexpr (!std::is_same_v<V, std::string>) {
          out.reserve(out.size() + v.size());
          for (const auto e : v) out.push_back(Convert<Out>(e));
        }
      },
      p.value);
}

}  // namespace

double FbxProperty::AsDouble() const {
  // Integers beyond 2^53 may lose their low digits here.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return 0.0;
}

std::int64_t FbxProperty::AsInt() const {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return FbxSaturate<std::int64_t>(*d);
  return 0;
}

const std::string& FbxProperty::AsText() const {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return kNoText;
}

std::size_t FbxProperty::ArraySize() const {
  // Counts what AppendDoubles or AppendInts would add: 1 for a scalar, 0 for a text.
  return std::visit(
      [](const auto& v) -> std::size_t {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, double>) {
          return 1;
        } else if constexpr (std::is_same_v<V, std::string>) {
          return 0;
        } else {
          return v.size();
        }
      },
      value);
}

void FbxProperty::AppendDoubles(std::vector<double>& out) const { AppendElements(*this, out); }
void FbxProperty::AppendInts(std::vector<std::int64_t>& out) const { AppendElements(*this, out); }

const FbxNode* FbxNode::Child(std::string_view childName) const {
  // Searches direct children only, and the first match wins. The pointer goes stale if children is
  // changed.
  for (const FbxNode& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

std::string_view FbxNode::Text(std::size_t index) const {
  // The view points into the property, so it must not outlive the node.
  return index < properties.size() ? std::string_view(properties[index].AsText()) : std::string_view();
}

double FbxNode::Number(std::size_t index, double fallback) const {
  // A text or an array gives the fallback too, not the 0 of AsDouble.
  return index < properties.size() && properties[index].IsNumber() ? properties[index].AsDouble() : fallback;
}

std::int64_t FbxNode::Int(std::size_t index, std::int64_t fallback) const {
  return index < properties.size() && properties[index].IsNumber() ? properties[index].AsInt() : fallback;
}

std::vector<double> FbxNode::Doubles() const {
  std::vector<double> out;
  // Joining all properties makes both ASCII forms alike: "1, 2, 3" as three scalars and "*3 { a:
  // 1, 2, 3 }" as one array both give 1, 2, 3.
  for (const FbxProperty& p : properties) p.AppendDoubles(out);
  return out;
}

std::vector<std::int64_t> FbxNode::Ints() const {
  std::vector<std::int64_t> out;
  for (const FbxProperty& p : properties) p.AppendInts(out);
  return out;
}

}  // namespace Atlas
