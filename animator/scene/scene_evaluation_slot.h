#pragma once
// The scene's answer to the render hand-off's frame evaluation
// (SceneEvaluation, scene_evaluation_services.h): the full evaluation of
// every element at the frame's time, with motion blur after an evaluation
// at the blur time whose matrices are kept as the saved ones.
class SceneEvaluationServices;

SceneEvaluationServices& SceneFrameEvaluation();
