#pragma once

// Which half of the projects space is in front.
enum class ProjectsOwnership { privateProjects, labProjects };
